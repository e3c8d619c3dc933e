#pragma once

class Frame;

// Puts the main window's own screens behind their menu entries: calculator, about, usage log,
// operators, password and the cash-flow opening values.
void registerFrameScreens(Frame &frame);
