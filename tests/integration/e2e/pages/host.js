// Page side of the end-to-end tests: calls to the host application through the page query bridge,
// one at a time, as the bridge serves them.
(function () {
  'use strict';
  // The bridge refuses a query with code 6 while its one worker is still busy with the previous
  // one; such a query never reached the host application, so it is asked again.
  function query(request, done, tries) {
    tries = tries === undefined ? 200 : tries;
    window.zephQuery({
      request: request,
      persistent: false,
      onSuccess: function (text) { done({ success: true, code: 0, text: text }); },
      onFailure: function (code, text) {
        if (code === 6 && tries > 0) {
          setTimeout(function () { query(request, done, tries - 1); }, 20);
          return;
        }
        done({ success: false, code: code, text: text });
      }
    });
  }

  // Calls the host application's function `name` with the text `argument`.
  function call(name, argument, done) {
    query('remote_callback:' + JSON.stringify({ function_name: name, argument: argument }), done || function () {});
  }

  // Runs `steps` (each a function taking a `next` callback) one after the other.
  function sequence(steps, done) {
    var i = 0;
    (function next() {
      if (i === steps.length) {
        if (done) done();
        return;
      }
      steps[i++](next);
    })();
  }

  window.e2e = { query: query, call: call, sequence: sequence };
})();
