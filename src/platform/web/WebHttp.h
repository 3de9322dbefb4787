#pragma once
// The browser's transport for the HTTP client: fetch() of the page. The page's main() hands
// it to the client before the game starts (eng::Http::setTransport).
#include <memory>

#include "engine/Http.h"

namespace eng::web {

std::unique_ptr<HttpTransport> makeFetchTransport();

}  // namespace eng::web
