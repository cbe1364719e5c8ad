// EmuCard: control and event ioctls.

#include "EmuCard.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace v4l2emu {

namespace {

// The two bits a query id may carry to ask for the control that follows the id instead of the id
// itself.
constexpr uint32_t kNextFlags = V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND;
// Cap on one handle's pending events; once it is reached, QueueEvent drops the oldest event before
// appending.
constexpr size_t kMaxEvents = 32;

// Class controls act as headers, not values: G/S_CTRL answer EACCES for them, QUERY_EXT_CTRL
// reports elem_size 0 for them, and subscribing to one sends no initial event.
bool IsClass(const ControlDef& def) {
    return def.type == V4L2_CTRL_TYPE_CTRL_CLASS;
}

} // namespace

// Returns a positive errno code or 0. Requests this switch does not handle get ENOTTY.
int EmuCard::ControlIoctl(EmuHandle* h, unsigned long request, void* arg) {
    switch (request) {
    case VIDIOC_QUERYCTRL:
    case VIDIOC_QUERY_EXT_CTRL: {
        // Both structs start with the id; the rest is filled per struct.
        const uint32_t asked = *static_cast<uint32_t*>(arg);
        const ControlDef* def = nullptr;
        // With only NEXT_COMPOUND set, the result is always "none". With NEXT_CTRL set, alone or
        // together with NEXT_COMPOUND, m_controls.Next is asked for the control after the id with
        // both flag bits stripped. EINVAL for "none" is what ends an enumeration loop.
        if ((asked & kNextFlags) == V4L2_CTRL_FLAG_NEXT_COMPOUND)
            def = nullptr; // there are no compound controls
        else if (asked & kNextFlags)
            def = m_controls.Next(asked & ~kNextFlags);
        else
            def = m_controls.Find(asked);
        if (!def)
            return EINVAL;
        if (request == VIDIOC_QUERYCTRL) {
            auto* q = static_cast<v4l2_queryctrl*>(arg);
            // Zeroing first clears the reserved fields. Copying at most size-1 bytes keeps the
            // name's last byte zero, so the name stays terminated.
            std::memset(q, 0, sizeof(*q));
            q->id = def->id;
            q->type = def->type;
            std::strncpy(reinterpret_cast<char*>(q->name), def->name, sizeof(q->name) - 1);
            q->minimum = def->minimum;
            q->maximum = def->maximum;
            q->step = def->step;
            q->default_value = def->defaultValue;
            q->flags = def->flags;
        } else {
            auto* q = static_cast<v4l2_query_ext_ctrl*>(arg);
            std::memset(q, 0, sizeof(*q));
            q->id = def->id;
            q->type = def->type;
            std::strncpy(q->name, def->name, sizeof(q->name) - 1);
            q->minimum = def->minimum;
            q->maximum = def->maximum;
            q->step = uint64_t(def->step);
            q->default_value = def->defaultValue;
            q->flags = def->flags;
            // Every value control is reported as a single int32 element.
            q->elem_size = IsClass(*def) ? 0 : sizeof(int32_t);
            q->elems = 1;
        }
        return 0;
    }
    case VIDIOC_QUERYMENU:
        // Always EINVAL, for any id.
        return EINVAL; // no menu controls
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL: {
        auto* c = static_cast<v4l2_control*>(arg);
        const ControlDef* def = m_controls.Find(c->id);
        if (!def)
            return EINVAL;
        // Class controls are refused for both get and set, before the priority check.
        if (IsClass(*def))
            return EACCES;
        if (request == VIDIOC_G_CTRL) {
            c->value = m_controls.Value(c->id);
            return 0;
        }
        // Only setting needs priority; a handle without it gets EBUSY, while reading stays open to
        // all.
        if (!CheckPriority(h))
            return EBUSY;
        // The caller receives the value Set stored, which can differ from the requested one. A
        // change event goes out only when that stored value differs from the earlier one, so
        // setting the current value again notifies nobody.
        const int32_t before = m_controls.Value(c->id);
        c->value = m_controls.Set(c->id, c->value);
        if (c->value != before)
            SendControlEvent(h, c->id, V4L2_EVENT_CTRL_CH_VALUE);
        return 0;
    }
    case VIDIOC_G_EXT_CTRLS:
    case VIDIOC_S_EXT_CTRLS:
    case VIDIOC_TRY_EXT_CTRLS:
        return ExtControls(h, request, static_cast<v4l2_ext_controls*>(arg));
    default:
        return ENOTTY;
    }
}

// Checks the whole batch before touching anything, then reads, sets or clamps each control in
// array order.
int EmuCard::ExtControls(EmuHandle* h, unsigned long request, v4l2_ext_controls* c) {
    const bool get = request == VIDIOC_G_EXT_CTRLS;
    const bool set = request == VIDIOC_S_EXT_CTRLS;
    const uint32_t which = c->which;
    const bool defaults = which == V4L2_CTRL_WHICH_DEF_VAL;
    // Only the current value, the defaults (get only) and the user class are accepted as which.
    if (which != V4L2_CTRL_WHICH_CUR_VAL && !defaults && which != V4L2_CTRL_CLASS_USER)
        return EINVAL;
    if (defaults && !get)
        return EINVAL;
    // error_idx is preset to count, so any early return names no particular control.
    std::memset(c->reserved, 0, sizeof(c->reserved));
    c->error_idx = c->count;
    // A zero count succeeds before the controls pointer is looked at. Counts above 1024 are
    // refused.
    if (c->count == 0)
        return 0;
    if (c->count > 1024)
        return EINVAL;
    if (!c->controls)
        return EFAULT;
    // Validation first: nothing changes unless every control is acceptable. A refused control
    // leaves error_idx at count for G and S (nothing was read or touched) and at the culprit for
    // TRY.
    for (uint32_t i = 0; i < c->count; ++i) {
        v4l2_ext_control& ctrl = c->controls[i];
        const ControlDef* def = m_controls.Find(ctrl.id);
        int error = 0;
        // When a class is given, every id must belong to that class.
        if (!def || (which == V4L2_CTRL_CLASS_USER && V4L2_CTRL_ID2WHICH(ctrl.id) != which))
            error = EINVAL;
        else if (IsClass(*def))
            error = EACCES;
        if (error) {
            // Example: with count 3 and a bad control at index 1, G and S report error_idx 3,
            // while TRY reports 1.
            c->error_idx = get || set ? c->count : i;
            return error;
        }
    }
    // Priority is checked after validation, so a malformed batch gets its EINVAL/EACCES even while
    // another handle holds priority.
    if (set && !CheckPriority(h))
        return EBUSY;
    for (uint32_t i = 0; i < c->count; ++i) {
        v4l2_ext_control& ctrl = c->controls[i];
        // Validation already found every id, so this dereference has a definition to point at.
        const ControlDef& def = *m_controls.Find(ctrl.id);
        ctrl.size = 0;
        std::memset(ctrl.reserved2, 0, sizeof(ctrl.reserved2));
        if (get) {
            // Defaults are read from the definition; anything else reads the stored current value.
            ctrl.value = defaults ? def.defaultValue : m_controls.Value(ctrl.id);
        } else if (set) {
            const int32_t before = m_controls.Value(ctrl.id);
            // Each changed control sends its own event, in array order.
            ctrl.value = m_controls.Set(ctrl.id, ctrl.value);
            if (ctrl.value != before)
                SendControlEvent(h, ctrl.id, V4L2_EVENT_CTRL_CH_VALUE);
        } else {
            // TRY only clamps against the definition and stores nothing.
            ctrl.value = m_controls.Clamp(def, ctrl.value);
        }
    }
    return 0;
}

// The id must name a known control, since the result of Find is dereferenced. The event carries
// the control's current value and limits at the moment of the call.
void EmuCard::FillControlEvent(uint32_t id, uint32_t changes, v4l2_event* ev) const {
    const ControlDef& def = *m_controls.Find(id);
    std::memset(ev, 0, sizeof(*ev));
    ev->type = V4L2_EVENT_CTRL;
    ev->id = id;
    ev->u.ctrl.changes = changes;
    ev->u.ctrl.type = def.type;
    ev->u.ctrl.value = m_controls.Value(id);
    ev->u.ctrl.flags = def.flags;
    ev->u.ctrl.minimum = def.minimum;
    ev->u.ctrl.maximum = def.maximum;
    ev->u.ctrl.step = def.step;
    ev->u.ctrl.default_value = def.defaultValue;
}

// Example: an event pending with CH_VALUE|CH_FLAGS followed by a new CH_VALUE event leaves one
// event that carries the new value and both change bits.
void EmuCard::QueueEvent(EmuHandle* h, const v4l2_event& ev) {
    // A control's newer event replaces its pending one, keeping the union of the changes.
    for (v4l2_event& pending : h->events) {
        if (pending.type == ev.type && pending.id == ev.id) {
            const uint32_t changes = pending.u.ctrl.changes | ev.u.ctrl.changes;
            pending = ev;
            pending.u.ctrl.changes = changes;
            // Wakes any DQEVENT waiting on m_changed.
            m_changed.notify_all();
            return;
        }
    }
    // The queue never grows past kMaxEvents; a new event for a control not yet pending evicts the
    // oldest one.
    if (h->events.size() >= kMaxEvents)
        h->events.pop_front();
    h->events.push_back(ev);
    m_changed.notify_all();
}

// Fans the event out to every handle subscribed to this control id. The handle that made the
// change receives it only if its subscription has ALLOW_FEEDBACK.
void EmuCard::SendControlEvent(const EmuHandle* from, uint32_t id, uint32_t changes) {
    v4l2_event ev;
    FillControlEvent(id, changes, &ev);
    for (EmuHandle* h : m_handles)
        for (const v4l2_event_subscription& sub : h->subscriptions)
            if (sub.type == V4L2_EVENT_CTRL && sub.id == id &&
                (h != from || (sub.flags & V4L2_EVENT_SUB_FL_ALLOW_FEEDBACK)))
                QueueEvent(h, ev);
}

// Takes m_mutex itself.
bool EmuCard::HasEvent(EmuHandle* handle) {
    Lock lock(m_mutex);
    return !handle->events.empty();
}

// lock is the caller's lock on m_mutex. DQEVENT releases it while it waits.
int EmuCard::EventIoctl(EmuHandle* h, bool nonblocking, unsigned long request, void* arg,
                        Lock& lock) {
    switch (request) {
    case VIDIOC_SUBSCRIBE_EVENT: {
        auto* sub = static_cast<v4l2_event_subscription*>(arg);
        std::memset(sub->reserved, 0, sizeof(sub->reserved));
        if (sub->type != V4L2_EVENT_CTRL)
            return EINVAL;
        const ControlDef* def = m_controls.Find(sub->id);
        if (!def)
            return EINVAL;
        // Subscribing twice does nothing more: the first subscription's flags stay, and no second
        // initial event is sent.
        const bool known = std::any_of(h->subscriptions.begin(), h->subscriptions.end(),
                                       [&](const v4l2_event_subscription& s) {
                                           return s.type == sub->type && s.id == sub->id;
                                       });
        if (!known)
            h->subscriptions.push_back(*sub);
        // SEND_INITIAL queues the current value and flags once, at first subscription, and only
        // for value controls.
        if (!known && (sub->flags & V4L2_EVENT_SUB_FL_SEND_INITIAL) && !IsClass(*def)) {
            v4l2_event ev;
            FillControlEvent(sub->id, V4L2_EVENT_CTRL_CH_VALUE | V4L2_EVENT_CTRL_CH_FLAGS, &ev);
            QueueEvent(h, ev);
        }
        return 0;
    }
    case VIDIOC_UNSUBSCRIBE_EVENT: {
        const auto* sub = static_cast<const v4l2_event_subscription*>(arg);
        // V4L2_EVENT_ALL drops every subscription and every pending event. Otherwise only the
        // matching type and id go, and their pending events are removed along with them.
        const bool all = sub->type == V4L2_EVENT_ALL;
        std::erase_if(h->subscriptions, [&](const v4l2_event_subscription& s) {
            return all || (s.type == sub->type && s.id == sub->id);
        });
        std::erase_if(h->events, [&](const v4l2_event& e) {
            return all || (e.type == sub->type && e.id == sub->id);
        });
        return 0;
    }
    case VIDIOC_DQEVENT: {
        auto* ev = static_cast<v4l2_event*>(arg);
        // A nonblocking call with nothing pending gets ENOENT. A blocking call waits for an event
        // or for the handle to go away, and a gone handle answers ENODEV even when events are
        // pending.
        if (h->events.empty() && nonblocking)
            return ENOENT;
        m_changed.wait(lock, [&] { return !h->events.empty() || h->gone; });
        if (h->gone)
            return ENODEV;
        *ev = h->events.front();
        h->events.pop_front();
        // pending counts the events left after this one. The sequence number and timestamp are
        // assigned at dequeue time, not when the event was queued.
        ev->pending = uint32_t(h->events.size());
        ev->sequence = h->eventSequence++;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        ev->timestamp = now;
        return 0;
    }
    default:
        return ENOTTY;
    }
}

} // namespace v4l2emu
