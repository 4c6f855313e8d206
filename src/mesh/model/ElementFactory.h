#pragma once

#include "mesh/model/Element.h"

#include <memory>

// A new element of the kind named by type: no nodes, no entity, refine mark
// 0, id unset. A value that names no kind (0, 10, 12 and above, negative)
// yields a LINEelement, so that a foreign type number never stops a read.
std::shared_ptr<Element> createElement(ElementTypes type);
