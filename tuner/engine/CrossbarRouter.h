#pragma once

// Every way a video connector of the card reaches the capture filter's analogue video input
// through one or more crossbars (a route), found once at construction, and switching all
// crossbars of a route in one call, with the related audio pins along.
//
// Routes are numbered in the order found: depth first, by the input index of the crossbar
// nearest the capture filter, then by the input indices further upstream. Only video inputs
// start routes; audio connectors follow through the related pins.
//
// Thread: user-interface thread only. Statuses: S_OK, or E_FAIL for every failure.

#include "platform/media/api/DeviceInterfaces.h"
#include "platform/media/api/FilterInterfaces.h"

#include <vector>

// One crossbar on a route.
struct CrossbarHop {
    CrossbarHop* deeper = nullptr; // during the search: one crossbar further upstream
    CrossbarHop* parent = nullptr; // during the search: one crossbar nearer the capture filter
    LONG videoInput = 0;           // input pin index the route uses
    LONG videoOutput = 0;          // output pin index feeding the next filter downstream
    LONG relatedInput = -1;        // audio companion of videoInput, -1 for none
    LONG relatedOutput = -1;       // audio companion of videoOutput, -1 for none
    ComPtr<IAMCrossbar> crossbar;  // referenced while the route is stored
    LONG inputType = 0;            // physical connector type of videoInput
    LONG outputType = 0;           // physical connector type of videoOutput
    LONG depth = 0;                // 0 next to the capture filter, one more per crossbar upstream
};

class CCrossbarRouter {
public:
    // `startPin`: the capture filter's analogue video input pin, used only by the search,
    // which runs here. A failed search leaves no routes.
    explicit CCrossbarRouter(IPin* startPin);

    CCrossbarRouter(const CCrossbarRouter&) = delete;
    CCrossbarRouter& operator=(const CCrossbarRouter&) = delete;

    HRESULT RouteCount(LONG* count) const;
    // Connector type where route `index` starts (its furthest upstream input).
    HRESULT RouteInputType(LONG index, LONG* type) const;
    // That connector's name, at most size - 1 characters and the terminating zero.
    HRESULT RouteInputName(LONG index, char* buffer, LONG size) const;
    // Switches every crossbar of the route, furthest upstream first; the status of the last
    // video switch.
    HRESULT SelectRoute(LONG index);
    static HRESULT ConnectorTypeName(char* buffer, LONG size, LONG type);

    // The crossbar's pin at `index` among its inputs or outputs, referenced.
    static HRESULT CrossbarPinAt(IAMCrossbar* crossbar, LONG index, bool input, IPin** pin);
    // Position of `pin` among the crossbar's inputs or outputs.
    static HRESULT CrossbarPinIndex(IAMCrossbar* crossbar, IPin* pin, bool input, LONG* index);

private:
    using Route = std::vector<CrossbarHop>; // element 0 furthest upstream, last at depth 0

    HRESULT CollectRoutes(IPin* pin, CrossbarHop* hop, LONG depth);
    HRESULT StoreRoute(const CrossbarHop* hop);
    bool ValidIndex(LONG index) const;

    std::vector<Route> m_routes;
};
