// The whole runtime layer in one include.
#pragma once

#include "platform/vb/bytes.h"
#include "platform/vb/collection.h"
#include "platform/vb/datetime.h"
#include "platform/vb/encoding.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/format.h"
#include "platform/vb/locale.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"
#include "platform/vb/variant.h"
