#pragma once

class Frame;

// Puts the account-set, backup and restore screens behind their menu entries.
void registerLoginScreens(Frame &frame);
