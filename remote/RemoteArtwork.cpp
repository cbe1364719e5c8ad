/*
 * Registers the remote Qt resource once, however often it is called.
 */
#include "remote/RemoteArtwork.h"

#include <QtCore/qglobal.h>

void LoadRemoteArtwork() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(remote);
        return true;
    }();
    (void)loaded;
}
