// The options dialog (popup 100).
#pragma once

void show_options();
