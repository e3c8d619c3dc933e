#pragma once

class Frame;

// Puts the chart screens of the master data behind their menu entries.
void registerChartScreens(Frame &frame);
