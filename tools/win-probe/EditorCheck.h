#pragma once

#include "CheckList.h"
#include "PluginInstance.h"

#include <string>

namespace quellora::probe
{

// Opens the plug-in's editor in a top-level window of the probe's own, lets it paint for a
// moment, checks its size and saves what it drew as a BMP file. Windows only: elsewhere the
// editor is checked by the product's own tests.
void checkEditor(PluginInstance& instance, int expectedWidth, int expectedHeight, const std::string& bmpPath,
                 CheckList& checks);

} // namespace quellora::probe
