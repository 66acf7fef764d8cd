// Runs in every page context of the program before the page's own scripts.
//
// window.zephRequest(route, payload) is a promise form of the page query bridge:
// it sends "<route>:<payload>" (an object payload is sent as its JSON text) and
// resolves with the program's answer text, or rejects with an Error whose
// "code" is the program's failure code. The bridge's own functions are looked
// up at call time: they are installed after this script has run.
//
// The property is writable and configurable, so a page that defines a name of
// its own of the same spelling is never broken by it.
(function () {
  'use strict';
  if (typeof window === 'undefined' || Object.prototype.hasOwnProperty.call(window, 'zephRequest')) {
    return;
  }

  function zephRequest(route, payload) {
    return new Promise(function (resolve, reject) {
      var query = window.zephQuery;
      if (typeof query !== 'function') {
        var missing = new Error('The page cannot reach the program');
        missing.code = -1;
        reject(missing);
        return;
      }
      var text = typeof payload === 'string' ? payload : JSON.stringify(payload === undefined ? {} : payload);
      query({
        request: String(route) + ':' + text,
        persistent: false,
        onSuccess: function (answer) { resolve(answer); },
        onFailure: function (code, message) {
          var failure = new Error(message);
          failure.code = code;
          reject(failure);
        }
      });
    });
  }

  Object.defineProperty(window, 'zephRequest', {
    value: zephRequest,
    writable: true,
    configurable: true,
    enumerable: false
  });
})();
