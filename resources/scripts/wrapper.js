// zephRequest(route, payload): the page query bridge as a promise (see resources/README.md).
// Writable and configurable, so a page's own name of the same spelling is never broken.
(function () {
  'use strict';
  if (typeof window === 'undefined' || Object.prototype.hasOwnProperty.call(window, 'zephRequest')) {
    return;
  }

  function zephRequest(route, payload) {
    return new Promise(function (resolve, reject) {
      // Looked up at call time: the bridge is installed after this script has run.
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
