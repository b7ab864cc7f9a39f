// Tools > Find Module Line... for the page shown: searches the line of the
// module at the page's selected COM port and, when one answers, selects that
// line in the page's port controls (the session's PortSelection and list
// positions), so that Port Open works next.
#pragma once

class QWidget;
class CPortPage;

void FindLineForPage(QWidget* window, CPortPage* page);
