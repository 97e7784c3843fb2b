# Every dialog at first start lies wholly on a 1024 x 768 screen.
drive() { dialogs_on_screen; }
