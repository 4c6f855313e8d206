/*
 * Line lengths run between nodes 0 and 1; LINE2 also flags node 2 as mid-side.
 */
#include "mesh/model/LineElements.h"

double LINEelement::getLength() const
{
    return distance(0, 1);
}

double LINE2element::getLength() const
{
    return distance(0, 1);
}

void LINE2element::markMidNodes()
{
    markMidNodesFrom(2);
}
