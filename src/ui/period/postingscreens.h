#pragma once

class Frame;

// 凭证登帐 and 反登帐.
void registerPostingScreens(Frame &frame);
