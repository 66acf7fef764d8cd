// The example host application's page: calls two functions of the host application through the
// "remote_callback" route and shows their answers. With `closeWhenDone` the window closes itself
// once the host application reports its download finished ("download_finished" answers ACK),
// which ends the program (the example's automatic run).
function runExample(closeWhenDone) {
  'use strict';
  var log = document.getElementById('log');
  function show(text) {
    var line = document.createElement('li');
    line.textContent = text;
    log.appendChild(line);
  }
  function call(name, argument) {
    return window.zephRequest('remote_callback', { function_name: name, argument: argument });
  }
  function closeAfterDownload() {
    call('download_finished', '').then(function (answer) {
      if (answer.indexOf('"type":"ack"') >= 0) window.close();
      else setTimeout(closeAfterDownload, 100);
    }, function () { window.close(); });
  }
  call('greet', 'world')
    .then(function (answer) { show('greet: ' + answer); return call('ping', ''); })
    .then(function (answer) { show('ping: ' + answer); })
    .catch(function (error) { show('failed: ' + error.message); })
    .then(function () {
      document.title = 'tavrin example: done';
      if (closeWhenDone) closeAfterDownload();
    });
}
