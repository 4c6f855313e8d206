/*
 * Maps each element type to its concrete kind class and returns a fresh, empty instance of it.
 */
#include "mesh/model/ElementFactory.h"

#include "mesh/model/LineElements.h"
#include "mesh/model/SurfaceElements.h"
#include "mesh/model/VolumeElements.h"

std::shared_ptr<Element> createElement(ElementTypes type)
{
    switch (type) {
    case LINE: return std::make_shared<LINEelement>();
    case TRI: return std::make_shared<TRIelement>();
    case QUAD: return std::make_shared<QUADelement>();
    case TETRA: return std::make_shared<TETRAelement>();
    case HEXA: return std::make_shared<HEXAelement>();
    case PRISM: return std::make_shared<PRISMelement>();
    case PYRA: return std::make_shared<PYRAelement>();
    case LINE2: return std::make_shared<LINE2element>();
    case TRI2: return std::make_shared<TRI2element>();
    case TETRA2: return std::make_shared<TETRA2element>();
    }
    // Reached for any value the switch does not name, so callers always get an element and never
    // null.
    return std::make_shared<LINEelement>();
}
