# shellcheck shell=bash
# shellcheck disable=SC2034  # the variables are read by e2e.sh
# The table of the end-to-end suite: for each program, what a user must see.
# Sourced by tests/e2e/e2e.sh; `panel_table NAME` fills these variables:
#   LEFT, TOP   the outer top-left corner of the main window on the desktop
#   CAPTION     the main window's title bar text
#   CONTROLS    "Name X,Y,W,H" per control the suite looks at, in the client
#               area's coordinates (a control in a group box counts from the
#               group box's outer top-left corner); "!Name ..." for a disabled
#               control, which takes no click and never shows the focus
#   FIRST       the button that has the focus when the window first appears
#   BESIDE      the texts the panel shows beside FIRST (its states), which a
#               screen reader speaks as the focus comes to it
#   PRELUDE     keys that take the focus from FIRST to a group box, where no
#               control shows a focus mark: the suite's picture of the window
#               with no focus mark
#   WALK        "KEY EXPECTED" steps from FIRST: the key (as xdotool names
#               it) and the button that has the focus afterwards; "-" when
#               a group box has it, so that no control shows a mark
#   PICTURES    "X,Y,W,H" per picture control, in client-area coordinates
# Every main window is 480 x 320 with its frame.

WIDTH=480
HEIGHT=320

panel_table() {
  PICTURES=() BESIDE=()
  case $1 in
  lamp_panel)
    LEFT=509 TOP=293
    CAPTION="Kendali Lampu melalui Port Paralel"
    # The three bulbs, each 24, 24 inside its lamp group.
    PICTURES=("40,32,50,80" "152,32,50,80" "264,32,50,80")
    CONTROLS=(
      "Btn1_aktif 24,152,81,25" "Btn1_non 24,192,81,25"
      "Btn2_aktif 136,152,81,25" "Btn2_non 136,192,81,25"
      "Btn3_aktif 248,152,81,25" "Btn3_non 248,192,81,25"
      "Btn_keluar 368,24,75,25"
    )
    FIRST=Btn1_aktif
    PRELUDE="shift+Tab Down"
    WALK=(
      "Tab Btn1_non" "Tab Btn2_aktif" "Tab Btn2_non" "Tab Btn3_aktif" "Tab Btn3_non"
      "Tab Btn_keluar" "Tab Btn1_aktif"
      "shift+Tab Btn_keluar" "shift+Tab Btn3_non" "shift+Tab Btn3_aktif" "shift+Tab Btn2_non"
      # Inside a lamp group the arrows move between its two buttons.
      "Down Btn2_aktif" "Down Btn2_non" "Up Btn2_aktif" "Up Btn2_non" "Right Btn2_aktif" "Left Btn2_non"
      # From the exit button the arrows reach the group boxes.
      "Tab Btn3_aktif" "Tab Btn3_non" "Tab Btn_keluar" "Down -" "Down -" "Down -" "Down Btn_keluar"
      "Up -" "Tab Btn3_aktif" "shift+Tab Btn2_non"
      "Return Btn2_non" "Escape Btn2_non"
      "Tab Btn3_aktif" "Tab Btn3_non" "Tab Btn_keluar" "Right -" "Return -" "Escape -" "Tab Btn1_aktif"
    )
    ;;
  visitor_panel)
    LEFT=286 TOP=164
    CAPTION="Penghitung Pengunjung Ruangan melalui Port Serial"
    CONTROLS=(
      "BtnSer_koneksi 208,120,75,25" "BtnSer_pengaturan 208,152,100,25" "Btn_keluar 368,240,75,25"
      "!Edit_output 32,32,150,119"
    )
    FIRST=BtnSer_koneksi
    BESIDE=("Status : Tidak Terhubung")
    PRELUDE="Left"
    WALK=(
      "Tab BtnSer_pengaturan" "Tab Btn_keluar" "Tab BtnSer_koneksi"
      "shift+Tab Btn_keluar" "shift+Tab BtnSer_pengaturan" "shift+Tab BtnSer_koneksi"
      # The arrows walk the main window's own children: three group boxes
      # and three buttons.
      "Right BtnSer_pengaturan" "Down Btn_keluar" "Right -" "Right -" "Down -" "Down BtnSer_koneksi"
      "Left -" "Tab BtnSer_koneksi" "Up -" "Up -" "Up -" "Up Btn_keluar"
      "Right -" "shift+Tab Btn_keluar" "Right -" "Tab BtnSer_koneksi"
      "Return BtnSer_koneksi" "Escape BtnSer_koneksi" "Left -" "Return -" "Escape -" "Right BtnSer_koneksi"
    )
    ;;
  appliance_panel)
    LEFT=291 TOP=125
    CAPTION="Kendali Peralatan Listrik Sederhana melalui Port Serial"
    CONTROLS=(
      "BtnSer_koneksi 16,248,75,25" "BtnSer_pengaturan 96,248,100,25" "Btn_keluar 368,248,75,25"
      "!BtnLmp_aktif 264,32,75,25" "!BtnLmp_non 352,32,75,25"
      "!BtnFan_aktif 264,104,75,25" "!BtnFan_non 352,104,75,25"
      "!BtnBuz_aktif 264,176,75,25" "!BtnBuz_non 352,176,75,25"
    )
    FIRST=BtnSer_koneksi
    BESIDE=("Status : Tidak Terhubung")
    PRELUDE="Left"
    WALK=(
      "Tab BtnSer_pengaturan" "Tab Btn_keluar" "Tab BtnSer_koneksi"
      "shift+Tab Btn_keluar" "shift+Tab BtnSer_pengaturan" "shift+Tab BtnSer_koneksi"
      "Right BtnSer_pengaturan" "Right Btn_keluar" "Right -" "Down -" "Down -" "Down BtnSer_koneksi"
      "Up -" "Tab BtnSer_koneksi" "Left -" "shift+Tab Btn_keluar"
      "Return Btn_keluar" "Escape Btn_keluar" "Right -" "Return -" "Escape -" "Left Btn_keluar"
    )
    ;;
  fan_panel)
    LEFT=426 TOP=307
    CAPTION="Kendali Fan Sirkulasi melalui Port Paralel"
    CONTROLS=(
      "Btn1_masuk 352,24,75,25" "Btn1_keluar 352,56,75,25" "Btn1_diam 352,88,75,25"
      "Btn2_masuk 352,144,75,25" "Btn2_keluar 352,176,75,25" "Btn2_diam 352,208,75,25"
      "Btn_keluar 16,248,75,25"
    )
    FIRST=Btn1_masuk
    BESIDE=("Status Fan : Tidak Aktif")
    PRELUDE="shift+Tab Down"
    WALK=(
      "Tab Btn1_keluar" "Tab Btn1_diam" "Tab Btn2_masuk" "Tab Btn2_keluar" "Tab Btn2_diam"
      "Tab Btn_keluar" "Tab Btn1_masuk"
      "shift+Tab Btn_keluar" "shift+Tab Btn2_diam" "shift+Tab Btn2_keluar" "shift+Tab Btn2_masuk"
      "shift+Tab Btn1_diam" "shift+Tab Btn1_keluar" "shift+Tab Btn1_masuk"
      # Inside a fan group the arrows cycle its three buttons.
      "Down Btn1_keluar" "Down Btn1_diam" "Down Btn1_masuk" "Up Btn1_diam" "Right Btn1_masuk" "Left Btn1_diam"
      "Tab Btn2_masuk" "Up Btn2_diam" "Down Btn2_masuk" "Return Btn2_masuk" "Escape Btn2_masuk"
      # From the exit button Down goes to the first group box, Up to the
      # second; from a group box Tab enters it.
      "Tab Btn2_keluar" "Tab Btn2_diam" "Tab Btn_keluar" "Down -" "Return -" "Escape -" "Tab Btn1_masuk"
      "shift+Tab Btn_keluar" "Up -" "Tab Btn2_masuk"
      "shift+Tab Btn1_diam" "Tab Btn2_masuk" "Left Btn2_diam" "Tab Btn_keluar" "Right -" "Down -"
      "shift+Tab Btn1_diam"
    )
    ;;
  *)
    return 1
    ;;
  esac
}
