TM	CONTEXT	CHANGE	OWNER
Acme	Hello, the Acme printer runs Windows and Zorbly Max.		Acme Corp.
Zorbly Max	Hello, the Acme printer runs Windows and Zorbly Max.		Zorbly Inc.
