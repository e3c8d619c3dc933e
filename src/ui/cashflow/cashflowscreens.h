#pragma once

class Frame;

// The cash-flow screens behind their menu entries (现金流量代码设置, 现金流量初值, 现金流量拆分),
// and the split the voucher entry form opens after saving a voucher on a cash-flow account.
void registerCashFlowScreens(Frame &frame);
