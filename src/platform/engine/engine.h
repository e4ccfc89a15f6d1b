// The HTML engine in one include: document model, parser, serializer, document.
#pragma once

#include "platform/engine/collection.h"
#include "platform/engine/document.h"
#include "platform/engine/html_bytes.h"
#include "platform/engine/node.h"
#include "platform/engine/parser.h"
#include "platform/engine/serializer.h"
#include "platform/engine/style.h"
