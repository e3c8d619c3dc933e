#pragma once

class Frame;

// Puts the voucher screens behind their menu entries.
void registerVoucherScreens(Frame &frame);
