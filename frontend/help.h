// The animated help pages (popup 102).
#pragma once

void show_help();
