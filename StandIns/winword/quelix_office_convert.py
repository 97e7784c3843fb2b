#!/usr/bin/python3
"""Converts one document through a running LibreOffice (the word processor
stand-in's kept instance).

    quelix_office_convert.py PORT INPUT OUTPUT FILTER

Connects to soffice listening on the local socket PORT (waiting for it to
come up), loads INPUT hidden, stores it to OUTPUT with the export FILTER and
closes it. Exit status 0 when OUTPUT was written; 2 when the input could not
be loaded; 3 when it could not be stored; 4 when soffice could not be
reached. The reason goes to standard error. Once soffice has stored OUTPUT
the line "stored" goes to standard output: the UNO runtime's own threads
now and then crash this process (SIGSEGV), and the caller can tell such a
crash after the work from one before it. The process ends without Python's
clean-up, where those threads crash most.
"""
import os
import sys
import time

import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def main():
    port, source, target, filter_name = sys.argv[1:5]
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext('com.sun.star.bridge.UnoUrlResolver', local)
    deadline = time.monotonic() + 120
    while True:
        try:
            context = resolver.resolve('uno:socket,host=127.0.0.1,port=%s;urp;StarOffice.ComponentContext' % port)
            break
        except Exception as error:  # not listening yet
            if time.monotonic() > deadline:
                print('soffice did not answer: %s' % error, file=sys.stderr)
                return 4
            time.sleep(0.2)
    desktop = context.ServiceManager.createInstanceWithContext('com.sun.star.frame.Desktop', context)
    try:
        document = desktop.loadComponentFromURL(uno.systemPathToFileUrl(source), '_blank', 0,
                                                (prop('Hidden', True),))
    except Exception as error:
        print('cannot load %s: %s' % (source, error), file=sys.stderr)
        return 2
    if document is None:
        print('cannot load %s' % source, file=sys.stderr)
        return 2
    try:
        document.storeToURL(uno.systemPathToFileUrl(target), (prop('FilterName', filter_name), prop('Overwrite', True)))
    except Exception as error:
        print('cannot store %s: %s' % (target, error), file=sys.stderr)
        return 3
    else:
        print('stored', flush=True)
    finally:
        try:
            document.close(True)
        except Exception as error:  # the output stands; soffice keeps the copy
            print('cannot close %s: %s' % (source, error), file=sys.stderr)
    return 0


if __name__ == '__main__':
    status = main()
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(status)
