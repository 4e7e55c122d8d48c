#include "app/FailureText.h"

namespace velmora {

Text FailureText(const Status& failure, Text otherwise) {
    switch (failure.cause()) {
        case Status::Cause::NoSpace:
            return Text::NoSpace;
        case Status::Cause::Bound:
            return Text::UnpackTooLarge;
        case Status::Cause::Io:
        case Status::Cause::Input:
            break;
    }
    return otherwise;
}

}  // namespace velmora
