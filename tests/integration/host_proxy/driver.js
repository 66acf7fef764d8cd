
// Test driver, appended to the program's page script by the proxy sign-in test: every top-level
// page reports what it shows to the host application (the remote function "report") and carries
// out the instruction that the answer holds, until it is told to wait.
(function () {
  'use strict';
  if (window.top !== window) {
    return;
  }
  var byId = function (id) { return document.getElementById(id); };
  var shown = function (id) { var e = byId(id); return !!e && !e.hidden; };
  var text = function (id) { var e = byId(id); return e ? e.textContent : ''; };

  // Calls `then` once `ready` holds, checking every 50 ms for at most 60 s.
  function when(ready, then) {
    var until = Date.now() + 60000;
    (function check() {
      if (ready() || Date.now() > until) {
        then();
      } else {
        setTimeout(check, 50);
      }
    })();
  }

  function query(request, done) {
    window.zephQuery({
      request: request,
      persistent: false,
      onSuccess: function (answer) { done({ success: true, code: 0, text: answer }); },
      onFailure: function (code, message) { done({ success: false, code: code, text: message }); }
    });
  }

  function state(extra) {
    var s = {
      url: location.href,
      title: document.title,
      host: text('proxy-host'),
      port: text('proxy-port'),
      scheme: text('proxy-scheme'),
      error: shown('error') ? text('error-text') : '',
      error_code: shown('error') ? text('error-code') : '',
      status: shown('status') ? text('status-text') : '',
      body: document.body ? document.body.textContent.trim().slice(0, 200) : ''
    };
    for (var key in extra || {}) {
      s[key] = extra[key];
    }
    return s;
  }

  function report(extra) {
    query('remote_callback:' + JSON.stringify({ function_name: 'report', argument: JSON.stringify(state(extra)) }),
          function (result) {
            var instruction = { do: 'wait' };
            try {
              instruction = JSON.parse(JSON.parse(result.text).response);
            } catch (e) {
            }
            run(instruction);
          });
  }

  // The sign-in page's outcome is shown once its error or status line appears.
  function outcome() { return shown('error') || shown('status'); }

  function run(instruction) {
    if (instruction.do === 'sign-in') {
      byId('error').hidden = true;
      byId('user').value = instruction.user;
      byId('password').value = instruction.password;
      byId('sign-in').click();
      if (instruction.report) {
        when(outcome, function () { report(); });
      }
    } else if (instruction.do === 'cancel') {
      byId('cancel').click();
      when(function () { return shown('status'); }, function () { report(); });
    } else if (instruction.do === 'query') {
      query(instruction.request, function (result) { report({ query: result }); });
    }
  }

  window.addEventListener('load', function () {
    // The sign-in page first shows the proxy from its own "info" query.
    when(function () { return !byId('proxy-port') || text('proxy-port') !== '\u2026' || shown('error'); },
         function () { report(); });
  });
})();
