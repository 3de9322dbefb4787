// Runs before the game: mounts the writable directory on the browser's persistent
// storage and loads what an earlier visit saved there, before main() starts.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdir("/save");
  FS.mount(IDBFS, {}, "/save");
  addRunDependency("morselmaw-save");
  FS.syncfs(true, function(err) {
    if (err) console.warn("morselmaw: the saved games could not be read: " + err);
    removeRunDependency("morselmaw-save");
  });
});
