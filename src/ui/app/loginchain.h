#pragma once

#include <functional>

// The login dialogs the main window runs once it is shown. Each leaves AppContext.DialogResult
// at "1" on success.
struct LoginSteps
{
    std::function<void()> serverDialog;     // database server
    std::function<void()> accountSetDialog; // account set, initialisation and operator login
};
