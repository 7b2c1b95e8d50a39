# The project's forum, which the About window links to, in the program and
# in the web page alike.
set(KESTREL_FORUM_HOST "example.org" CACHE STRING
    "Host of the project's forum, linked from the About window (host or host:port)")
if(NOT KESTREL_FORUM_HOST MATCHES "^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?$")
  message(FATAL_ERROR "KESTREL_FORUM_HOST '${KESTREL_FORUM_HOST}' is not a host name: "
                      "use letters, digits, dots and hyphens, optionally :port")
endif()
# The forum page's address: the link's caption and what it opens. Every user
# of the address takes it from here.
set(KESTREL_FORUM_ADDRESS "http://${KESTREL_FORUM_HOST}/index.php?showforum=71")
