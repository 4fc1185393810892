#pragma once

#include <functional>
#include <string>

#include "core/SimpleException.h"

// The message of the SimpleException that body throws; "" when it throws none.
inline std::string MessageOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const SimpleException& e) {
        return e.Message();
    }
    return "";
}
