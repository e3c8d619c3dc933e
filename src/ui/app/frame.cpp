/*
 * Keeps the most recently constructed Frame as current until that one is destroyed.
 */
#include "ui/app/frame.h"

namespace {

Frame *currentFrame = nullptr;

} // namespace

Frame::Frame()
{
    currentFrame = this;
}

Frame::~Frame()
{
    if (currentFrame == this)
        currentFrame = nullptr;
}

Frame *Frame::current()
{
    return currentFrame;
}
