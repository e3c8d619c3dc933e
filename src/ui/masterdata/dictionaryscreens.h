#pragma once

class Frame;

// Puts the dictionary screens of the master data behind their menu entries.
void registerDictionaryScreens(Frame &frame);
