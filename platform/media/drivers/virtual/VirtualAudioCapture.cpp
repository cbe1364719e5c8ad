#include "platform/media/drivers/virtual/VirtualAudioCapture.h"

#include "platform/media/drivers/virtual/VirtualCardTables.h"

IBaseFilter* VirtualAudioCapture::Create(std::shared_ptr<VirtualCard> card) {
    return static_cast<IBaseFilter*>(new VirtualAudioCapture(std::move(card)));
}

VirtualAudioCapture::VirtualAudioCapture(std::shared_ptr<VirtualCard> card)
    : CardAudioCapture(u"Vondra Virtual TV Card Audio", kAudioRate, kAudioChannels),
      m_card(std::move(card)) {}

std::vector<GstElement*> VirtualAudioCapture::MakeSourceElements() {
    GstElement* source = gst_element_factory_make("audiotestsrc", nullptr);
    if (source)
        g_object_set(source, "is-live", TRUE, "volume", 0.3, nullptr);
    return {source};
}

void VirtualAudioCapture::SourceRemoved(GstElement* source) {
    if (source)
        m_card->DetachAudio(source);
}
