// Hands the file layer the entry points it routes negative file numbers to.
#pragma once

// Fills the file layer's hook table with the connection operations (start-up, from net_init).
void net_file_hooks_install();
