#pragma once

class Frame;

// The fixed-asset menu (固定资产) and the checks its entries run before they open.
void registerAssetScreens(Frame &frame);
