/*
 * Answers the crossbar base class from the card's fixed pin table, and hands routing requests and
 * queries to the shared card, so a route change alters what the card shows and sounds.
 */
#include "platform/media/drivers/virtual/VirtualCrossbar.h"

#include "platform/media/drivers/virtual/VirtualCardTables.h"

VirtualCrossbar::VirtualCrossbar(std::shared_ptr<VirtualCard> card)
    : CardCrossbar(u"Vondra Virtual Crossbar"), m_card(std::move(card)) {
    // Pins are added in table order, so a pin's index is its table index.
    for (const auto& pin : kCrossbarInputs)
        AddPin(pin.name, PINDIR_INPUT, nullptr);
    AddOutputs(true);
}

LONG VirtualCrossbar::InputCount() const {
    return kCrossbarInputCount;
}

LONG VirtualCrossbar::OutputCount() const {
    return kCrossbarOutputCount;
}

LONG VirtualCrossbar::InputType(LONG index) const {
    return kCrossbarInputs[index].type;
}

LONG VirtualCrossbar::RelatedOfInput(LONG index) const {
    // For example, input 1 (tuner video) gives 3, the tuner sound.
    return kCrossbarInputs[index].related;
}

HRESULT VirtualCrossbar::RouteCard(LONG out, LONG in) {
    m_card->Route(out, in);
    return S_OK;
}

HRESULT VirtualCrossbar::CardRoutedTo(LONG out, LONG* in) {
    *in = m_card->RoutedTo(out);
    return S_OK;
}
