#pragma once

class Frame;

// 会计报表管理 and its dialogs.
void registerReportScreens(Frame &frame);
