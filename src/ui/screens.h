#pragma once

class Frame;

// Puts every subsystem's screens behind its menu entries of the frame. The program calls it
// once it has made its main window; a new subsystem adds its registration here.
void registerScreens(Frame &frame);
