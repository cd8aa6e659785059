#pragma once
// The web build keeps the user folder in the browser's storage (IndexedDB, mounted by the
// page before the game starts): a file written there is in memory until the folder is
// synced back. Files calls Changed() where a native build flushes the folder, so every
// finished write reaches the storage and a tab closed at any time loses nothing. Natively
// both calls do nothing.
namespace crisp::BrowserStorage {

// Whether the files live in the browser's storage (the web build).
bool InUse();
// Asks the page to sync the user folder to the browser's storage; a sync asked for while
// one is under way follows it.
void Changed();

}  // namespace crisp::BrowserStorage
