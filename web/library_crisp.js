// Linked into the web build's program (--js-library). Under asyncify emscripten makes every
// fsync wait for a whole sync of the browser's storage, which would suspend the program in
// the middle of a frame, in calls that its frame loop's unwinding cannot pass. A flush is
// nothing in memory: the game's files ask the page for a sync after each write instead
// (platform/files/BrowserStorage), which runs beside the game and in order.
mergeInto(LibraryManager.library, {
  fd_sync: function (fd) {
    return 0;
  },
});
