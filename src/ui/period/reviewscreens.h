#pragma once

class Frame;

// The menu entries of review and renumbering (凭证复核, 反复核, 重排凭证号) and the 复核 of
// the voucher entry screen.
void registerReviewScreens(Frame &frame);
