#pragma once

#include "editor/topbar/TopBarRules.h"
#include "processor/PluginProcessor.h"

namespace kelm::topbar
{
/** The bank as the processor holds it now, for the bar's rules. */
BankView readBank (const KelmAudioProcessor& processor);
} // namespace kelm::topbar
