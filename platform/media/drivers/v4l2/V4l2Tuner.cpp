/*
 * Names the tuner and keeps the shared card its calls go to.
 */
#include "platform/media/drivers/v4l2/V4l2Tuner.h"

V4l2Tuner::V4l2Tuner(std::shared_ptr<V4l2Card> card)
    : CardTuner(u"V4L2 TV Tuner"), m_card(std::move(card)) {}
