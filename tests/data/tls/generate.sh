#!/bin/sh
# Test TLS material for the fake access-control server. Run once; the output is committed.
#   ca.*            the test CA the tests trust
#   server.*        127.0.0.1 / localhost, signed by the test CA
#   wrong_host.*    signed by the test CA for another host name
#   other_ca.*      a CA the tests never trust
#   other_server.*  127.0.0.1 / localhost, signed by the other CA
#   self_signed.*   127.0.0.1 / localhost, self-signed (the certificate a client pins)
#   attacker.*      127.0.0.1 / localhost, issuer name and key identifier of self_signed but signed by
#                   another key; attacker_chain.pem is it followed by self_signed.pem, as a server
#                   impersonating the pinned one would present them
set -eu
cd "$(dirname "$0")"
days=10950

ca() { # name subject
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days $days -subj "$2" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
}
self_signed() { # name subject san
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days $days -subj "$2" \
        -addext "subjectAltName=$3"
}
# A leaf that names the self-signed certificate as its issuer, signed by a throw-away key under that name.
impostor_leaf() { # name victim subject san
    ski=$(openssl x509 -in "$2.pem" -noout -ext subjectKeyIdentifier | tail -n 1 | tr -d ' ')
    openssl req -x509 -newkey rsa:2048 -nodes -keyout impostor.key -out impostor.pem -days $days \
        -subj "$(openssl x509 -in "$2.pem" -noout -subject -nameopt compat | sed 's/^subject=//')" \
        -addext "subjectKeyIdentifier=$ski"
    leaf "$1" impostor "$3" "$4"
    rm -f impostor.key impostor.pem
    cat "$1.pem" "$2.pem" >"$1_chain.pem"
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
self_signed self_signed "/CN=quorvel self-signed test server" "IP:127.0.0.1,DNS:localhost"
impostor_leaf attacker self_signed "/CN=127.0.0.1" "IP:127.0.0.1,DNS:localhost"
