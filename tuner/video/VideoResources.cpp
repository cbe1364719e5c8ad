#include "tuner/video/VideoResources.h"

namespace videores {

QString String(int id) {
    switch (id) {
    case 133:
        return QStringLiteral("환경설정");
    case 152:
        return QStringLiteral("항상위 해제");
    case 153:
        return QStringLiteral("항상위 기능이 실행중입니다.\n해제하시겠습니까?");
    default:
        return QString();
    }
}

QImage Bitmap(int id) {
    return QImage(QStringLiteral(":/bitmaps/%1.png").arg(id));
}

} // namespace videores
