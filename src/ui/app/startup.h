#pragma once

class QTranslator;
class SingleInstanceGuard;

// What the program sets up before anything else: its name, the first application title, and
// Chinese for Qt's own texts (the standard buttons, the file dialogs and their prompts). Returns
// the installed translator, owned by the application, or nullptr when Qt's Chinese translation
// is not installed (the screens then show Qt's own texts in English).
QTranslator *PrepareApplication();

// True when another copy of the program runs on this computer; the user has then been told
// so, and this copy must exit without touching any database.
bool AnotherCopyIsRunning(const SingleInstanceGuard &guard);
