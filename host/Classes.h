// The host class library: persistence, components, collections, lists, streams, component writer and reader.
#pragma once

#include "host/SysUtils.h"
#include "host/Types.h"
#include "host/classes/Actions.h"
#include "host/classes/Collections.h"
#include "host/classes/Filer.h"
#include "host/classes/Lists.h"
#include "host/classes/Persistent.h"
#include "host/classes/ScopeGuard.h"
#include "host/classes/Sets.h"
#include "host/classes/Streams.h"
#include "host/classes/TypInfo.h"
