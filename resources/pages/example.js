// The example host application's page (examples/host_app.c). Its button calls the host
// application's function "greet" through the "remote_callback" route and shows the answer; it keeps
// a text across runs in "corvantis_extension.shared_storage"; it shows the outcome of the host's
// "http_request" download. When the host application asks for the automatic run, the page runs
// these conversations by itself, reports what it saw to the host, and closes its window.
(function () {
  'use strict';

  function byId(id) { return document.getElementById(id); }
  function call(name, argument) {
    return window.zephRequest('remote_callback', { function_name: name, argument: argument });
  }
  // A Message answer is the reply object as JSON text; its "response" is the host's text.
  function messageText(answer) {
    var reply = JSON.parse(answer);
    if (reply.type !== 'message') throw new Error('answer ' + answer);
    return reply.response;
  }
  function report(name, detail) {
    return call('example_report', name + '|' + detail).catch(function () {});
  }

  function askHost() {
    return call('greet', 'world').then(messageText).then(function (text) {
      byId('greeting').textContent = text;
      return text;
    }, function (error) {
      byId('greeting').textContent = 'failed: ' + error.message;
      return 'failed: ' + error.message;
    });
  }

  // Shows what an earlier run left, stores this run's text, and reads it back.
  function keepAcrossRuns(key, token) {
    var storage = window.corvantis_extension.shared_storage;
    var storageAddress = { namespace: 'tavrinexample', key: key };
    var before = '';
    var readBack = '';
    try {
      before = storage.exists(storageAddress) ? storage.get(storageAddress) : '';
      storage.put(storageAddress, token);
      readBack = storage.get(storageAddress);
      byId('stored').textContent = (before ? 'the last run stored "' + before + '"' : 'nothing from a last run') +
        '; this run stored "' + readBack + '"';
    } catch (error) {
      byId('stored').textContent = 'failed: ' + error.message;
    }
    return readBack + '|' + before;
  }

  // The host answers NACK until its download is over, then the download's outcome.
  function downloadOutcome() {
    return call('download_finished', '').then(function (answer) {
      if (answer.indexOf('"type":"nack"') >= 0) {
        return new Promise(function (resolve) { setTimeout(resolve, 100); }).then(downloadOutcome);
      }
      var text = answer ? messageText(answer) : 'the host application has gone';
      byId('download').textContent = text;
      return text;
    });
  }

  function start() {
    byId('ask').addEventListener('click', askHost);
    call('example_mode', '').then(messageText).then(function (mode) {
      // "<auto or interactive>|<storage key>|<token>"
      var first = mode.indexOf('|');
      var second = mode.indexOf('|', first + 1);
      var automatic = mode.slice(0, first) === 'auto';
      var storage = keepAcrossRuns(mode.slice(first + 1, second), mode.slice(second + 1));
      if (!automatic) {
        downloadOutcome();
        return;
      }
      return report('shared_storage', storage)
        .then(askHost)
        .then(function (shown) { return report('remote_callback', shown); })
        .then(downloadOutcome)
        .catch(function () {})
        .then(function () { window.close(); });
    }).catch(function (error) {
      byId('greeting').textContent = 'failed: ' + error.message;
    });
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
