# Sourced by the scripts that drive the real window: runs it on a private
# Xvfb, so that synthetic pointer events never reach a desktop in use, and
# stops that server when the script exits.
xvfb_pid=
for n in $(seq 90 140); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
  break
done
[[ -n "$xvfb_pid" ]] || { echo "No free X display number for Xvfb" >&2; exit 1; }
unset WAYLAND_DISPLAY
# Added to whatever the sourcing script already does on exit.
exit_command() {  # the command of `trap -p EXIT`'s output
  [[ -n $1 ]] || return 0
  eval "set -- $1"
  printf '%s' "$3"
}
previous_exit_trap=$(exit_command "$(trap -p EXIT)")
trap "kill $xvfb_pid 2>/dev/null || true${previous_exit_trap:+; $previous_exit_trap}" EXIT
unset -f exit_command
unset previous_exit_trap
