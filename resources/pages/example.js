// The example host application's page: calls two functions of the host application through the
// "remote_callback" route and shows their answers. With `closeWhenDone` the window closes itself
// afterwards, which ends the program (used by the example's automatic run).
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
  call('greet', 'world')
    .then(function (answer) { show('greet: ' + answer); return call('ping', ''); })
    .then(function (answer) { show('ping: ' + answer); })
    .catch(function (error) { show('failed: ' + error.message); })
    .then(function () {
      document.title = 'tavrin example: done';
      if (closeWhenDone) window.close();
    });
}
