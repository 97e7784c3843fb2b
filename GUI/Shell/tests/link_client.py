"""A word-processor macro's side of the link, for the link server's tests.

    link_client.py dde TOPIC ITEM...   one conversation, one request per item
    link_client.py atom TEXT...        one atom message (0x402) per text

Each answer is one line: "data TEXT" or "error CODE" for a request,
"result N text TEXT" or "result N none" for an atom message.
"""

import sys

import quelix_link as q

# The server answers or goes away, and its going ends a wait at once: the
# limit only bounds a server that hangs. A request may wait while the
# server runs other clients nested (each a Python start, seconds on a busy
# machine), so the limit is far above any answer's time.
LIMIT = 600.0


def say(*words):
    print(*words, flush=True)


def main(argv):
    if argv[1] == "dde":
        with q.initiate("Quelix", argv[2], LIMIT) as conv:
            for item in argv[3:]:
                try:
                    say("data", conv.request(item, LIMIT).decode("latin-1"))
                except q.DDEError as error:
                    say("error", error.code)
    elif argv[1] == "atom":
        for text in argv[2:]:
            result, reply = q.send_atom_message("Quelix2Class", 0x402, text, LIMIT)
            say("result", result, "none" if reply is None else "text " + reply)


if __name__ == "__main__":
    main(sys.argv)
