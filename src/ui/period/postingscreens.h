#pragma once

class Frame;

// 凭证登帐, 反登帐, 结转损益, 月末结帐 and 反结帐.
void registerPostingScreens(Frame &frame);
