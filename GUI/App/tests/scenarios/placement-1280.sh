# Every dialog at first start lies wholly on a 1280 x 1024 screen.
screen=1280x1024
drive() { dialogs_on_screen; }
