#!/bin/sh
# Test TLS material for the fake access-control server. Run once; the output is committed.
#   ca.*            the test CA the tests trust
#   server.*        127.0.0.1 / localhost, signed by the test CA
#   wrong_host.*    signed by the test CA for another host name
#   other_ca.*      a CA the tests never trust
#   other_server.*  127.0.0.1 / localhost, signed by the other CA
set -eu
cd "$(dirname "$0")"
days=10950

ca() { # name subject
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days $days -subj "$2" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
}
leaf() { # name ca subject san
    openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "$3"
    printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' "$4" >"$1.ext"
    openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -out "$1.pem" -days $days \
        -extfile "$1.ext"
    rm -f "$1.csr" "$1.ext" "$2.srl"
}

ca ca "/CN=quorvel test CA"
ca other_ca "/CN=quorvel untrusted test CA"
leaf server ca "/CN=127.0.0.1" "IP:127.0.0.1,DNS:localhost"
leaf wrong_host ca "/CN=wrong-host.invalid" "DNS:wrong-host.invalid"
leaf other_server other_ca "/CN=127.0.0.1" "IP:127.0.0.1,DNS:localhost"
